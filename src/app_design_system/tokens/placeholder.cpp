// The design-system library; its widgets and tokens live in the folders beside this file.
