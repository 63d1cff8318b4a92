# UTF-8 art whose last byte is a Latin-1 "é": not UTF-8 throughout, so one
# byte, one character, as for any other picture ("░" matches nothing then)
args=(-g picture.txt page.html links.txt)
