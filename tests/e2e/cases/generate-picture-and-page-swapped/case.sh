# the page given first, where the picture goes: nothing is written
args=(-g page.html picture.txt links.txt)
