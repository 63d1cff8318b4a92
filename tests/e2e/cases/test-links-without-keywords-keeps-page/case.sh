# an existing page stays as it was when the links file has no keywords
args=(-t page.html links.txt)
