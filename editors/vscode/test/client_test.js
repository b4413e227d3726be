'use strict';
// Runs the extension in Node.js with a stand-in for VS Code's API against the real server, as
// VS Code would: diagnostics for robots and configurations whatever their URI, the providers,
// a server that dies and is started again, a changed setting, and the end. Also matches the
// grammar's keyword rules against words of the language.
// Usage: node client_test.js VARKONIX
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const vscode = require('./vscode_stub');

const { stub } = vscode;
stub.install();
const extension = require('../extension');
const { LspSession } = require('../client');

const program = path.resolve(process.argv[2]);

function grammarRule(name) {
  const grammar = JSON.parse(fs.readFileSync(path.join(__dirname, '../syntaxes/varkonix.tmLanguage.json'), 'utf8'));
  const rule = grammar.patterns.find((p) => p.name === name);
  // Oniguruma's (?i) is JavaScript's i flag.
  const source = rule.match.replace('(?i)', '');
  return new RegExp(source, rule.match.startsWith('(?i)') ? 'i' : '');
}

const messages = (list) => list.map((d) => `${d.range.start.line}:${d.range.start.character} ${d.message}`);
const position = (line, character) => new vscode.Position(line, character);

// A safety net against an answer that never comes, not a measure of speed.
function withTimeout(promise, what, ms = 10000) {
  return Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error(`${what}: no answer`)), ms).unref())]);
}

async function grammar() {
  const condition = grammarRule('keyword.operator.condition.varkonix');
  const action = grammarRule('keyword.other.action.varkonix');
  assert.strictEqual('IF scan<500 FIRE'.match(condition)[0], 'scan<');
  assert.strictEqual('IF ENEMY keepshift-on'.match(action)[0], 'keepshift-on');
  assert.strictEqual('FIREFLY'.match(action)[0], 'FIRE');
}

async function documents(folder) {
  const robot = 'file:///tmp/Client.VX';
  const said = stub.nextDiagnostics(robot);
  const document = stub.openDocument(robot, 'MOVE 50;\nshiftt 10\n:1\nGOTO 1\n', 'varkonix');
  assert.deepStrictEqual(messages(await withTimeout(said, 'diagnostics')), [
    '0:5 "50;" is not a number and reads as 0: the game runs MOVE 0',
    '1:0 "SHIFTT" reads as SHIFT',
  ]);
  // A robot shown in a diff is a robot, whatever its URI says.
  const diff = 'git:/tmp/Client.VX?%7B%22ref%22%3A%22HEAD%22%7D';
  const diffSaid = stub.nextDiagnostics(diff);
  stub.openDocument(diff, 'MOVE 50;\n', 'varkonix');
  assert.deepStrictEqual(messages(await withTimeout(diffSaid, 'diff')), ['0:5 "50;" is not a number and reads as 0: the game runs MOVE 0']);
  // A configuration beside its robots is recognised and checked.
  fs.writeFileSync(path.join(folder, 'Mine.VX'), 'FIRE\n');
  const config = `file://${folder}/mine.cfg`;
  const configSaid = stub.nextDiagnostics(config);
  stub.openDocument(config, '-X\nMine\nGone\n', 'plaintext');
  assert.deepStrictEqual(messages(await withTimeout(configSaid, 'configuration')), [
    '0:0 "-X" matches no option and is ignored',
    `2:0 robot file Gone.VX not found: no such file in ${folder}`,
  ]);
  const other = `file://${folder}/setup.cfg`;
  stub.openDocument(other, '[metadata]\nname = x\n', 'plaintext');
  assert.strictEqual(vscode.workspace.textDocuments.find((d) => d.uri.toString() === other).languageId, 'plaintext');
  return document;
}

async function providers(document) {
  const { registered } = stub;
  const hover = await registered.hover.provideHover(document, position(0, 1));
  assert.ok(hover.contents.value.startsWith('`MOVE n`'), hover.contents.value);
  const completions = await registered.completion.provideCompletionItems(document, position(3, 5));
  assert.deepStrictEqual(completions.map((c) => c.label).slice(0, 2), ['1', 'D']);
  assert.strictEqual(completions[0].kind, vscode.CompletionItemKind.Reference);
  const actions = await registered.codeActions.provideCodeActions(document, new vscode.Range(position(1, 0), position(1, 0)), {
    diagnostics: stub.diagnostics.get(document.uri.toString()),
  });
  assert.strictEqual(actions.length, 1);
  assert.strictEqual(actions[0].title, 'Change to "SHIFT 10"');
  assert.deepStrictEqual(actions[0].diagnostics.map((d) => d.message), ['"SHIFTT" reads as SHIFT']);
  assert.deepStrictEqual(actions[0].edit.edits.map((e) => [e.range.start.line, e.range.start.character, e.range.end.character, e.newText]), [[1, 0, 9, 'SHIFT 10']]);
  const renamed = await registered.rename.provideRenameEdits(document, position(3, 5), '20');
  assert.deepStrictEqual(renamed.edits.map((e) => e.newText), [':20', '20']);
  await assert.rejects(registered.rename.prepareRename(document, position(0, 1)), /Only a label/);
  const folds = await registered.folding.provideFoldingRanges(document);
  assert.deepStrictEqual(folds.map((f) => [f.start, f.end]), [[2, 3]]);
  const symbols = await registered.symbols.provideDocumentSymbols(document);
  assert.deepStrictEqual(symbols.map((s) => [s.name, s.range.start.line, s.range.end.line]), [['label 1', 2, 3]]);
  document.setText('  FIRE  \n');
  const edits = await registered.formatting.provideDocumentFormattingEdits(document);
  assert.deepStrictEqual(edits.map((e) => e.newText), ['FIRE']);
}

// A server that dies: the request waiting on it fails at once, and a new server takes over
// with the open documents.
async function restart(session, document) {
  const restarted = new Promise((resolve) => session.once('started', resolve));
  const hover = stub.registered.hover.provideHover(document, position(0, 3));
  session.connection.process.kill('SIGKILL');
  await assert.rejects(withTimeout(hover, 'hover on a dead server'), /ended/);
  const said = stub.nextDiagnostics(document.uri.toString());
  await withTimeout(restarted, 'restart');
  assert.deepStrictEqual(messages(await withTimeout(said, 'diagnostics after the restart')), []);
  const again = await stub.registered.hover.provideHover(document, position(0, 3));
  assert.ok(again.contents.value.startsWith('`FIRE`'), again.contents.value);
}

// A relative path is taken from the workspace folder, and a change of it restarts the server.
async function setting(session) {
  const root = path.dirname(path.dirname(program));
  vscode.workspace.workspaceFolders = [{ uri: vscode.Uri.file(root) }];
  const restarted = new Promise((resolve) => session.once('started', resolve));
  stub.changeSetting('varkonix.path', path.relative(root, program));
  await withTimeout(restarted, 'restart for the setting');
  assert.strictEqual(session.connection.process.spawnfile, program);
}

// A program that cannot be started is tried a few times, then given up, and requests fail.
async function givingUp() {
  const session = new LspSession({
    command: () => '/nonexistent/varkonix',
    args: ['--lsp'],
    initializeParams: { capabilities: {} },
    documents: () => [],
    restartDelay: 5,
  });
  const gaveUp = new Promise((resolve) => session.once('gave-up', resolve));
  session.start();
  await withTimeout(gaveUp, 'giving up');
  await assert.rejects(session.request('textDocument/hover', {}), /ENOENT/);
}

async function main() {
  await grammar();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varkonix-vscode-'));
  try {
    stub.settings['varkonix.path'] = program;
    const { session } = await extension.activate({ subscriptions: [] });
    const document = await documents(folder);
    await providers(document);
    await restart(session, document);
    await setting(session);
    const process = session.connection.process;
    await withTimeout(extension.deactivate(), 'deactivate');
    assert.strictEqual(process.exitCode, 0);
    await givingUp();
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log('ok');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
