# addresses with an apostrophe, "&", entity-like text, a blank, markup and
# quotes, and attempts at script: each href holds the address escaped for a
# quoted attribute, so the browser reads back exactly the address
args=(-g picture.txt page.html links.txt)
