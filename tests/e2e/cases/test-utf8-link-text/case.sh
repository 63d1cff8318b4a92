# a links file that is UTF-8 throughout: each sequence of the link text is
# written as its character reference, after "&" and "<"; addresses as always
args=(-t page.html links.txt)
