# a picture that is UTF-8 throughout (byte-order mark, CR LF line ends, box
# drawing, blocks, braille, an emoji): one link per character, each written
# as its character reference; the ignored background "░" stays plain
args=(-g picture.txt page.html links.txt)
