# an existing page stays as it was when the links file is missing
args=(-g picture.txt page.html missing.txt)
