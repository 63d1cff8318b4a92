# an existing page stays as it was when the links file has no keywords
args=(-g picture.txt page.html links.txt)
