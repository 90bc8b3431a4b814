// Drops the members of Emscripten's runtime objects that nothing names:
//   node tools/prune_runtime.js IN.js OUT.js
// Emscripten links its libraries' objects (FS, SDL, Browser, ...) whole,
// whichever of their members the program calls; terser keeps every
// member of an object it cannot see through. A member goes when its name
// appears nowhere else in the script, as a word of its code, of a string
// or of a comment; again, until no more goes. An object is left whole
// when anything could reach its members by a name made at run time: when
// the object itself is handed on, stored or assigned (anything but a
// member read or typeof), or read with a computed name, by its own name or
// through this in its own functions. It sees the script alone: a page
// or a test that reaches the runtime from outside must go through Module
// (whose members it never drops), as the page's own script does. Prints
// what it dropped, in bytes.
// Reads acorn, which Debian's emscripten brings, from NODE_PATH.
'use strict';
const fs = require('fs');
const acorn = require('acorn');

// Calls visit(node, ancestors) for node and every node below it; ancestors
// ends with node itself.
function walk(node, visit, ancestors = []) {
  ancestors.push(node);
  visit(node, ancestors);
  for (const value of Object.values(node)) {
    for (const child of Array.isArray(value) ? value : [value]) {
      if (child && typeof child.type === 'string') {
        walk(child, visit, ancestors);
      }
    }
  }
  ancestors.pop();
}

function topLevelObjects(program) {
  const objects = new Map();  // name -> ObjectExpression
  for (const statement of program.body) {
    if (statement.type !== 'VariableDeclaration') {
      continue;
    }
    for (const declarator of statement.declarations) {
      if (declarator.id.type === 'Identifier' && declarator.init &&
          declarator.init.type === 'ObjectExpression') {
        objects.set(declarator.id.name, declarator.init);
      }
    }
  }
  return objects;
}

function isComputedByName(member) {
  return member.computed && member.property.type !== 'Literal';
}

// The objects whose members only ever go by a name written in the code.
function closedObjects(program, objects) {
  const open = new Set();
  walk(program, (node, ancestors) => {
    if (node.type !== 'Identifier' || !objects.has(node.name)) {
      return;
    }
    const parent = ancestors[ancestors.length - 2];
    const declared = parent.type === 'VariableDeclarator' && parent.id === node;
    const member = parent.type === 'MemberExpression' && parent.object === node;
    const aName = (parent.type === 'MemberExpression' && parent.property === node &&
                   !parent.computed) ||
                  (parent.type === 'Property' && parent.key === node && !parent.computed);
    const asked = parent.type === 'UnaryExpression' && parent.operator === 'typeof';
    if ((member && isComputedByName(parent)) || !(declared || member || aName || asked)) {
      open.add(node.name);
    }
  });
  for (const [name, object] of objects) {
    walk(object, (member) => {
      if (member.type === 'MemberExpression' && member.object.type === 'ThisExpression' &&
          isComputedByName(member)) {
        open.add(name);
      }
    });
  }
  return [...objects].filter(([name]) => !open.has(name));
}

function keyName(property) {
  if (property.type !== 'Property' || property.computed) {
    return null;
  }
  return property.key.type === 'Identifier' ? property.key.name : String(property.key.value);
}

function occurrences(source, name) {
  const escaped = name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return (source.match(new RegExp('(^|[^\\w$])' + escaped + '(?![\\w$])', 'g')) || []).length;
}

// One pass: the source without the members named only where they are
// defined, and how many bytes went.
function prunePass(source) {
  const program = acorn.parse(source, {ecmaVersion: 'latest'});
  const cuts = [];
  for (const [, object] of closedObjects(program, topLevelObjects(program))) {
    const properties = object.properties;
    properties.forEach((property, index) => {
      const name = keyName(property);
      if (name === null || occurrences(source, name) > 1) {
        return;
      }
      // With the comma after it (or before it, for the last member).
      const end = index + 1 < properties.length ? properties[index + 1].start : property.end;
      const start = index + 1 < properties.length || index === 0 ? property.start
                                                                  : properties[index - 1].end;
      cuts.push([start, end]);
    });
  }
  cuts.sort((a, b) => b[0] - a[0]);
  let pruned = source;
  let bytes = 0;
  let last = Infinity;
  for (const [start, end] of cuts) {
    if (end > last) {
      continue;  // overlaps a cut already made
    }
    pruned = pruned.slice(0, start) + pruned.slice(end);
    bytes += end - start;
    last = start;
  }
  return {pruned, bytes};
}

function main() {
  const [input, output] = process.argv.slice(2);
  if (!input || !output) {
    process.stderr.write('usage: prune_runtime.js IN.js OUT.js\n');
    process.exit(2);
  }
  let source = fs.readFileSync(input, 'utf8');
  let dropped = 0;
  for (;;) {
    const {pruned, bytes} = prunePass(source);
    if (bytes === 0) {
      break;
    }
    source = pruned;
    dropped += bytes;
  }
  acorn.parse(source, {ecmaVersion: 'latest'});  // still a script
  fs.writeFileSync(output, source);
  process.stdout.write('prune_runtime.js: ' + dropped + ' bytes of unnamed members dropped\n');
}

main();
