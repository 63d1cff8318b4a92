# Every path in another script (UTF-8) and with a blank: each reaches the file
# system and the announcement lines as the same bytes.
args=(-g "Ελληνικά picture.txt" "日本 page.html" "página links.txt")
