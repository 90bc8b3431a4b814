// Draws the game's icon as a PNG for a home screen:
//   node icon_picture.js ICON.svg SIZE full|maskable OUTPUT.png
// ICON.svg is the game's own icon (game/desktop/zorvik.svg): opaque
// <rect> (with rx) and <circle> shapes, each with a fill, on a square
// viewBox. "full" draws it as it is, its corners clear; "maskable" fills
// the whole square with the first shape's colour and draws the other
// shapes inside the middle circle of 80 % that a launcher's mask always
// keeps (as an iPhone, which rounds the corners itself, wants it too).
// Every edge is smoothed by 4 by 4 samples a pixel. The same input
// gives the same bytes: no time, no text chunks, fixed compression.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const kSamples = 4;  // per pixel side
const kSafeRadius = 0.4;  // of the side: the maskable icon's safe circle
const kPngSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function attribute(tag, name) {
  const found = new RegExp('\\s' + name + '="([^"]*)"').exec(tag);
  return found ? found[1] : null;
}

function number(tag, name) {
  const text = attribute(tag, name);
  return text === null ? 0 : Number(text);
}

function colour(text) {
  const hex = /^#([0-9a-fA-F]{6})$/.exec(text || '');
  if (!hex) {
    throw new Error('a fill that is no #rrggbb: ' + text);
  }
  const value = parseInt(hex[1], 16);
  return [value >> 16, (value >> 8) & 0xff, value & 0xff];
}

// The icon's shapes in drawing order, in the viewBox's units, and its side.
function readIcon(svg) {
  const box = (attribute(/<svg[^>]*>/.exec(svg)[0], 'viewBox') || '').split(/\s+/).map(Number);
  if (box.length !== 4 || box[0] !== 0 || box[1] !== 0 || box[2] !== box[3]) {
    throw new Error('the icon has no square viewBox from 0 0');
  }
  const shapes = [];
  for (const tag of svg.match(/<(rect|circle)\b[^>]*>/g) || []) {
    const fill = colour(attribute(tag, 'fill'));
    if (tag.startsWith('<rect')) {
      shapes.push({kind: 'rect', x: number(tag, 'x'), y: number(tag, 'y'), width: number(tag, 'width'),
                   height: number(tag, 'height'), radius: number(tag, 'rx'), fill});
    } else {
      shapes.push({kind: 'circle', x: number(tag, 'cx'), y: number(tag, 'cy'), radius: number(tag, 'r'), fill});
    }
  }
  return {side: box[2], shapes};
}

function inside(shape, x, y) {
  if (shape.kind === 'circle') {
    return (x - shape.x) ** 2 + (y - shape.y) ** 2 <= shape.radius ** 2;
  }
  if (x < shape.x || y < shape.y || x > shape.x + shape.width || y > shape.y + shape.height) {
    return false;
  }
  // Within a corner's square, only its quarter circle.
  const r = Math.min(shape.radius, shape.width / 2, shape.height / 2);
  const cx = Math.min(Math.max(x, shape.x + r), shape.x + shape.width - r);
  const cy = Math.min(Math.max(y, shape.y + r), shape.y + shape.height - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

// The distance from the icon's centre to the farthest point of a shape.
function reach(shape, centre) {
  if (shape.kind === 'circle') {
    return Math.hypot(shape.x - centre, shape.y - centre) + shape.radius;
  }
  const r = Math.min(shape.radius, shape.width / 2, shape.height / 2);
  let farthest = 0;
  for (const x of [shape.x + r, shape.x + shape.width - r]) {
    for (const y of [shape.y + r, shape.y + shape.height - r]) {
      farthest = Math.max(farthest, Math.hypot(x - centre, y - centre) + r);
    }
  }
  return farthest;
}

// RGBA rows, each led by PNG's filter byte (0, none).
function draw(icon, size, maskable) {
  const centre = icon.side / 2;
  let shapes = icon.shapes;
  let background = null;
  let scale = icon.side / size;  // icon units per output pixel
  if (maskable) {
    background = shapes[0].fill;
    shapes = shapes.slice(1);
    const farthest = Math.max(...shapes.map((shape) => reach(shape, centre)));
    scale = farthest / (kSafeRadius * size);
  }
  const rows = Buffer.alloc(size * (1 + 4 * size));
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0];
      let covered = 0;
      for (let sy = 0; sy < kSamples; ++sy) {
        for (let sx = 0; sx < kSamples; ++sx) {
          const x = centre + (px + (sx + 0.5) / kSamples - size / 2) * scale;
          const y = centre + (py + (sy + 0.5) / kSamples - size / 2) * scale;
          let fill = background;
          for (const shape of shapes) {
            if (inside(shape, x, y)) {
              fill = shape.fill;
            }
          }
          if (fill) {
            covered += 1;
            for (let c = 0; c < 3; ++c) {
              sum[c] += fill[c];
            }
          }
        }
      }
      const at = py * (1 + 4 * size) + 1 + 4 * px;
      for (let c = 0; c < 3; ++c) {
        rows[at + c] = covered ? Math.round(sum[c] / covered) : 0;
      }
      rows[at + 3] = Math.round((255 * covered) / (kSamples * kSamples));
    }
  }
  return rows;
}

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) {
    c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function png(size, rows) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits a channel
  header[9] = 6;  // RGBA
  return Buffer.concat([kPngSignature, chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows, {level: 9})), chunk('IEND', Buffer.alloc(0))]);
}

function main(args) {
  const [svgPath, sizeText, kind, output] = args;
  const size = Number(sizeText);
  if (args.length !== 4 || !Number.isInteger(size) || size < 1 || !['full', 'maskable'].includes(kind)) {
    console.error('usage: node icon_picture.js ICON.svg SIZE full|maskable OUTPUT.png');
    return 2;
  }
  const icon = readIcon(fs.readFileSync(svgPath, 'utf8'));
  fs.writeFileSync(output, png(size, draw(icon, size, kind === 'maskable')));
  return 0;
}

process.exitCode = main(process.argv.slice(2));
