# a picture read once is decided on its first 1,048,576 bytes of content (the
# byte-order mark not counted): "█" and "░" make them UTF-8, and the "█"
# that the window's end cuts counts as well-formed; past the window a Latin-1
# "é" is one character of its own and the rest is read as UTF-8
args=(-g picture.pipe page.html links.txt)
setup() {
  mkfifo picture.pipe
  {
    printf '\357\273\277\342\226\210\342\226\221\n'
    head -c $((1048576 - 8)) /dev/zero | tr '\0' '~'
    printf '\342\226\210\n\351\342\226\221\342\226\210#\n'
  } >picture.pipe &
}
