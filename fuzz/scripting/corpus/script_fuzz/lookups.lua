print(pl.splitpath("C:\\a\\b.c").dir, pl.stringcompare("R2", "R10"))
print(pcall(pl.splitpath))
