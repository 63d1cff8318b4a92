# an existing page stays as it was when the links file is a folder
args=(-g picture.txt page.html folder)
setup() {
  mkdir folder
}
