# ignored "<" and "&" are written as text: the browser shows "<!--" and
# "&amp;" as the picture has them, and nothing after them is lost; a linked
# "<" or "&" stands right before "</a>" and is written as always
args=(-g picture.txt page.html links.txt)
