# Script mode: writes OUT, the text of IN with its line breaks and indentation removed, so a
# shader is stored as one line. The sources use only /* */ comments, which survive the join.
file(READ ${IN} text)
string(REGEX REPLACE "\r?\n[ \t]*" " " text "${text}")
string(STRIP "${text}" text)
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})
