# paths with blanks and a byte that is no UTF-8 (0xE1): used as the bytes
# they are, in the announcement lines and as file names
args=(-t $'p\xe1ge out.html' "my links.txt")
