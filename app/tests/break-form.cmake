# Copies the form description with one property misspelt on its line.
file(READ ${IN} _text)
string(REPLACE "    MaxLength = 15" "    MaxLenght = 15" _text "${_text}")
file(WRITE ${OUT} "${_text}")
