#!/usr/bin/python3
# Lists the streams of a compound file, one name a line, and the first byte
# of "Contents" as "first=<character>". An independent reader of what the
# binary document writer produced.
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1])
for entry in sorted(ole.listdir(streams=True, storages=False)):
    print("/".join(entry))
print("first=" + ole.openstream("Contents").read(1).decode("latin-1"))
ole.close()
