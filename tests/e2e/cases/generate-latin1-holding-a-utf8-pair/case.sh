# a Latin-1 picture whose "Ã©" happens to be well-formed UTF-8 among other
# Latin-1 bytes: still one byte, one character, written as it is
args=(-g picture.txt page.html links.txt)
