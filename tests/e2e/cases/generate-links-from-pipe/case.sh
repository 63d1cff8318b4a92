# a links file that can be read only once (a pipe) gives the same page as
# the regular file in generate-script-and-utf8-addresses
args=(-g picture.txt page.html links.pipe)
setup() {
  mkfifo links.pipe
  cat links.txt >links.pipe &
}
