# the page and the links file swapped after an earlier run: the old page is not a links file, and both keep their bytes
args=(-g picture.txt links.txt page.html)
