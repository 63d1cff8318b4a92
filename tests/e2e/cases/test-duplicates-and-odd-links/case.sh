# addresses as written, in file order, duplicates included; one with a blank stays whole in the quoted src
args=(-t page.html links.txt)
