# addresses that a browser would run as script (any letter case, leading
# blanks and control bytes, a tab inside the scheme) are written empty, near
# misses stay; well-formed UTF-8 in an address is percent-encoded, ill-formed
# bytes and "%" stay as they are
args=(-g picture.txt page.html links.txt)
