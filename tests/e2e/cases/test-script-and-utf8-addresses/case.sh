# addresses that a browser would run as script are written empty in the href
# and src but shown as text; well-formed UTF-8 in an address is
# percent-encoded in both attributes and left as it is in the text
args=(-t page.html links.txt)
