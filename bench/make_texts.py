#!/usr/bin/env python3
"""Writes the three test files of the reader benchmark into a folder:

  prose.txt   ordinary sentences wrapped at 72 columns, paragraphs
              separated by blank lines, CR LF line ends
  noend.txt   lines of words and numbers without any sentence end
  lfline.txt  one single line of sentences separated by lone LF bytes
"""
import random
import sys

WORDS = ("the of and to in is that it was for on are as with his they at be this from "
         "have or by one had not but what all were when we there can an your which their "
         "said if do will each about how up out them then she many some so these would "
         "other into has more her two like him see time could no make than first been its "
         "who now people my made over did down only way find use may water long little "
         "very after words called just where most know get through back much before go "
         "good new write our used me man too any day same right look think also around "
         "another came come work three word must because does part even place well such "
         "Mr. Smith J. R. Tolkien St. Louis U.S. army 3.14 10:30 (see below) [note] "
         "question answer morning evening window reading speaking program machine").split()


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(8, 30))]
    text = " ".join(words)
    return text[0].upper() + text[1:] + rng.choice(".....!?")


def wrap(paragraph, width=72):
    lines, line = [], ""
    for word in paragraph.split(" "):
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + " " + word
    lines.append(line)
    return lines


def write(path, target, make_piece):
    size = 0
    with open(path, "wb") as out:
        while size < target:
            piece = make_piece().encode("latin-1")
            out.write(piece)
            size += len(piece)


def main():
    folder = sys.argv[1]
    target = int(sys.argv[2]) if len(sys.argv) > 2 else 64 * 1024 * 1024
    rng = random.Random(20070605)
    write(f"{folder}/prose.txt", target,
          lambda: "\r\n".join(wrap(" ".join(sentence(rng) for _ in range(rng.randint(2, 8)))))
          + "\r\n\r\n")
    no_end = [w.strip(".") for w in WORDS]
    write(f"{folder}/noend.txt", target,
          lambda: " ".join(rng.choice(no_end) for _ in range(12)) + " 3.14 x\r\n")
    write(f"{folder}/lfline.txt", target, lambda: sentence(rng) + "\n")


if __name__ == "__main__":
    main()
