// The shared library is made of the layers linked whole; it has no code of its own.
