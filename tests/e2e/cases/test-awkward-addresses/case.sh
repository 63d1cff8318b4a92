# addresses with an apostrophe, "&", entity-like text, a blank, markup and
# quotes, and attempts at script: written escaped for the quoted href and
# src and for the link text, so each reads back exactly as the address
args=(-t page.html links.txt)
