// tools/prune_runtime.js on small scripts of its own:
//   node tests/prune_runtime_test.js tools/prune_runtime.js
// Each case is a script, the members that must stay and those that must
// go; every pruned script must still run and print what it printed.
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const vm = require('vm');

const pruner = process.argv[2];

const kCases = [
  {name: 'a member named nowhere else goes, a member read stays',
   script: 'var A = {used: 1, unread: 2}; print(A.used);',
   kept: ['used'], gone: ['unread']},
  {name: 'the last member goes with the comma before it',
   script: 'var A = {used: 1, unread: function () { return 2; }}; print(A.used);',
   kept: ['used'], gone: ['unread']},
  {name: 'a member named only by members that go, goes too',
   script: 'var A = {first: function () { return A.second(); }, second: function () { return 3; },' +
           ' used: 4}; print(A.used);',
   kept: ['used'], gone: ['first', 'second']},
  {name: 'a member named in a string stays',
   script: 'var A = {byString: 5, used: 1}; var text = "byString"; print(A.used + text);',
   kept: ['byString', 'used'], gone: []},
  {name: 'an object handed on stays whole',
   script: 'var A = {lonely: 6}; function show(object) { print(object.lonely); } show(A);',
   kept: ['lonely'], gone: []},
  {name: 'an object stored elsewhere stays whole',
   script: 'var A = {alone: 7}; var holder = {a: A}; print(Object.keys(holder.a).length);',
   kept: ['alone'], gone: []},
  {name: 'an object read by a computed name stays whole',
   script: 'var A = {hidden: 8, shown: 9}; var key = "hid" + "den"; print(A[key] + A.shown);',
   kept: ['hidden', 'shown'], gone: []},
  {name: 'an object whose own functions read this by a computed name stays whole',
   script: 'var A = {get: function (key) { return this[key]; }, secret: 10};' +
           ' print(A.get("sec" + "ret"));',
   kept: ['get', 'secret'], gone: []},
  {name: 'a quoted name is matched as written, not as a pattern',
   script: 'var A = {"a.b": 1, used: 2}; var aXb = 3; print(A.used + aXb);',
   kept: ['used'], gone: [], goneText: ['"a.b"']},
  {name: 'typeof alone leaves an object closed',
   script: 'var A = {used: 11, unread: 12}; if (typeof A !== "undefined") print(A.used);',
   kept: ['used'], gone: ['unread']},
];

function printed(script) {
  const lines = [];
  vm.runInNewContext(script, {print: (value) => lines.push(String(value))});
  return lines;
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'prune-runtime-'));
let failures = 0;
kCases.forEach((testCase, index) => {
  const input = path.join(scratch, index + '.js');
  const output = path.join(scratch, index + '.pruned.js');
  fs.writeFileSync(input, testCase.script);
  try {
    childProcess.execFileSync(process.execPath, [pruner, input, output], {stdio: 'pipe'});
    const pruned = fs.readFileSync(output, 'utf8');
    const members = (source) => new Set(source.match(/[A-Za-z]+(?=\s*:)/g) || []);
    for (const name of testCase.kept) {
      assert.ok(members(pruned).has(name), name + ' was dropped: ' + pruned);
    }
    for (const name of testCase.gone) {
      assert.ok(!members(pruned).has(name), name + ' was kept: ' + pruned);
    }
    for (const text of testCase.goneText || []) {
      assert.ok(!pruned.includes(text), text + ' was kept: ' + pruned);
    }
    assert.deepStrictEqual(printed(pruned), printed(testCase.script));
    console.log('ok: ' + testCase.name);
  } catch (error) {
    failures++;
    console.log('FAILED: ' + testCase.name + '\n  ' + String(error.message || error));
  }
});
fs.rmSync(scratch, {recursive: true});
console.log(kCases.length - failures + ' passed, ' + failures + ' failed');
process.exit(failures === 0 ? 0 : 1);
