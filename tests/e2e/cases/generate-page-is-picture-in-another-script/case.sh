# The page names the picture through "./": the file identity check must see
# through a path in another script too.
args=(-g "Ελληνικά.txt" "./Ελληνικά.txt" "日本.txt")
