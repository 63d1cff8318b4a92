# the links file of test-utf8-link-text read once, from a pipe: the same page
args=(-t page.html links.pipe)
setup() {
  mkfifo links.pipe
  cat links.txt >links.pipe &
}
