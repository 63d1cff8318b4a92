# a picture read once is decided on its first 1,048,576 bytes of content: a
# first escape sequence past them is still no character and draws no link,
# but the page has the frame of a picture without colours and shows none
args=(-g picture.pipe page.html links.txt)
setup() {
  mkfifo picture.pipe
  {
    head -c 1048576 /dev/zero | tr '\0' '~'
    printf '\n\033[31m#\033[0m\033\n'
  } >picture.pipe &
}
