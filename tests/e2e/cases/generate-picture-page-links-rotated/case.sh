# links file, picture, page: the picture opened as the page keeps its bytes when the links file is missing
args=(-g links.txt picture.txt page.html)
