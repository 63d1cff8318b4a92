# the picture of generate-utf8-art read once, from a pipe: the same page
args=(-g picture.pipe page.html links.txt)
setup() {
  mkfifo picture.pipe
  cat picture.txt >picture.pipe &
}
