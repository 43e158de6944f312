"""The pieces of scripts/make-artwork.py: each draws one kind of the program's pictures."""
