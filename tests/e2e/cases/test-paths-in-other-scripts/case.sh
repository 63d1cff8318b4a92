# Both paths in other scripts (UTF-8) and with a blank.
args=(-t "日本 page.html" "Ελληνικά links.txt")
