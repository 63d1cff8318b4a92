# a links file given as the page and a page not made yet as the links file: the links file keeps its bytes
args=(-g picture.txt links.txt page.html)
