#!/usr/bin/env python3
# Describes an image file as Debian's python3-pil reads it, for the export
# tests: "<format> <mode> <width>x<height> frames=<n>", then for each x,y
# pair given after the file the RGBA of that pixel of the first frame, and
# for animations the duration (ms) of every frame and the loop count.
import sys

from PIL import Image

image = Image.open(sys.argv[1])
image.load()
frames = getattr(image, 'n_frames', 1)
print('%s %s %dx%d frames=%d' % (image.format, image.mode, image.width, image.height, frames))
rgba = image.convert('RGBA')
for pair in sys.argv[2:]:
    x, y = (int(v) for v in pair.split(','))
    print('%d,%d %d %d %d %d' % ((x, y) + rgba.getpixel((x, y))))
if frames > 1:
    durations = []
    for i in range(frames):
        image.seek(i)
        durations.append(str(image.info.get('duration', 0)))
    print('durations ' + ' '.join(durations))
    print('loop %s' % image.info.get('loop', 'none'))
