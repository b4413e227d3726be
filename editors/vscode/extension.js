'use strict';
// Starts `varkonix --lsp` for robot programs and configurations and turns its answers into VS
// Code's diagnostics, hover, definitions, references, symbols, completion, quick fixes,
// formatting, renaming and folding. Needs no package beyond VS Code itself.
const fs = require('fs');
const path = require('path');
const vscode = require('vscode');
const { LspSession } = require('./client');

const robotLanguage = 'varkonix';
const configurationLanguage = 'varkonix-config';
const selector = [{ language: robotLanguage }, { language: configurationLanguage }];

let session;

// The program named by the setting: a bare name is looked up on PATH, a relative path is taken
// from the first workspace folder (not from wherever VS Code itself was started).
function resolveProgram(setting, folders) {
  if (path.isAbsolute(setting) || !/[\\/]/.test(setting)) return setting;
  const base = folders && folders.length > 0 ? folders[0].uri.fsPath : process.cwd();
  return path.resolve(base, setting);
}

function ours(document) {
  return document.languageId === robotLanguage || document.languageId === configurationLanguage;
}

// A .cfg file is a Varkonix configuration when a robot line of it names a .VX file beside it
// (in any case, as the game finds them).
function looksLikeConfiguration(document) {
  if (document.uri.scheme !== 'file' || !/\.cfg$/i.test(document.fileName)) return false;
  let names;
  try {
    names = new Set(fs.readdirSync(path.dirname(document.fileName)).map((n) => n.toUpperCase()));
  } catch (_) {
    return false;
  }
  return document
    .getText()
    .split(/\r\n|\r|\n/)
    .some((line) => line !== '' && !line.startsWith('-') && !line.startsWith(';') &&
      names.has(`${line.slice(0, 20)}.VX`.slice(0, 20).toUpperCase()));
}

const toPosition = (p) => new vscode.Position(p.line, p.character);
const toRange = (r) => new vscode.Range(toPosition(r.start), toPosition(r.end));
const toLocation = (l) => new vscode.Location(vscode.Uri.parse(l.uri), toRange(l.range));
const fromPosition = (p) => ({ line: p.line, character: p.character });
const toTextEdit = (e) => vscode.TextEdit.replace(toRange(e.range), e.newText);

function toWorkspaceEdit(edit) {
  const result = new vscode.WorkspaceEdit();
  for (const [uri, edits] of Object.entries(edit.changes || {})) {
    for (const e of edits) result.replace(vscode.Uri.parse(uri), toRange(e.range), e.newText);
  }
  return result;
}

function textDocument(document) {
  return { uri: document.uri.toString() };
}

function opened(document) {
  return {
    uri: document.uri.toString(),
    languageId: document.languageId,
    version: document.version,
    text: document.getText(),
  };
}

function positionParams(document, position) {
  return { textDocument: textDocument(document), position: fromPosition(position) };
}

const completionKinds = { 6: 'Variable', 14: 'Keyword', 18: 'Reference', 24: 'Operator' };

function toCompletion(item) {
  const completion = new vscode.CompletionItem(item.label, vscode.CompletionItemKind[completionKinds[item.kind] || 'Text']);
  completion.detail = item.detail;
  if (item.documentation) completion.documentation = new vscode.MarkdownString(item.documentation.value);
  if (item.textEdit) {
    completion.range = toRange(item.textEdit.range);
    completion.insertText = item.textEdit.newText;
  }
  return completion;
}

function toSymbol(s) {
  return new vscode.DocumentSymbol(s.name, '', vscode.SymbolKind.Function, toRange(s.range), toRange(s.selectionRange));
}

function toDiagnostic(d) {
  const severity = d.severity === 1 ? vscode.DiagnosticSeverity.Error : vscode.DiagnosticSeverity.Warning;
  const diagnostic = new vscode.Diagnostic(toRange(d.range), d.message, severity);
  diagnostic.source = d.source;
  diagnostic.code = d.code;
  return diagnostic;
}

function providers() {
  const request = (method, params) => session.request(method, params);
  return [
    vscode.languages.registerHoverProvider(selector, {
      async provideHover(document, position) {
        const hover = await request('textDocument/hover', positionParams(document, position));
        return hover ? new vscode.Hover(new vscode.MarkdownString(hover.contents.value)) : null;
      },
    }),
    vscode.languages.registerDefinitionProvider(selector, {
      async provideDefinition(document, position) {
        const location = await request('textDocument/definition', positionParams(document, position));
        return location ? toLocation(location) : null;
      },
    }),
    vscode.languages.registerReferenceProvider(selector, {
      async provideReferences(document, position, context) {
        const params = positionParams(document, position);
        params.context = { includeDeclaration: context.includeDeclaration };
        return (await request('textDocument/references', params)).map(toLocation);
      },
    }),
    vscode.languages.registerDocumentSymbolProvider(selector, {
      async provideDocumentSymbols(document) {
        return (await request('textDocument/documentSymbol', { textDocument: textDocument(document) })).map(toSymbol);
      },
    }),
    vscode.languages.registerCompletionItemProvider(selector, {
      async provideCompletionItems(document, position) {
        const list = await request('textDocument/completion', positionParams(document, position));
        return list.items.map(toCompletion);
      },
    }),
    vscode.languages.registerCodeActionsProvider(selector, {
      async provideCodeActions(document, range, context) {
        const actions = await request('textDocument/codeAction', {
          textDocument: textDocument(document),
          range: { start: fromPosition(range.start), end: fromPosition(range.end) },
          context: { diagnostics: [] },
        });
        return actions.map((a) => {
          const action = new vscode.CodeAction(a.title, vscode.CodeActionKind.QuickFix);
          action.edit = toWorkspaceEdit(a.edit);
          action.isPreferred = a.isPreferred;
          const messages = new Set(a.diagnostics.map((d) => d.message));
          action.diagnostics = context.diagnostics.filter((d) => messages.has(d.message));
          return action;
        });
      },
    }, { providedCodeActionKinds: [vscode.CodeActionKind.QuickFix] }),
    vscode.languages.registerDocumentFormattingEditProvider(selector, {
      async provideDocumentFormattingEdits(document) {
        return (await request('textDocument/formatting', { textDocument: textDocument(document) })).map(toTextEdit);
      },
    }),
    vscode.languages.registerRenameProvider(selector, {
      async prepareRename(document, position) {
        const range = await request('textDocument/prepareRename', positionParams(document, position));
        if (!range) throw new Error('Only a label can be renamed here');
        return toRange(range);
      },
      async provideRenameEdits(document, position, newName) {
        const params = positionParams(document, position);
        params.newName = newName;
        return toWorkspaceEdit(await request('textDocument/rename', params));
      },
    }),
    vscode.languages.registerFoldingRangeProvider(selector, {
      async provideFoldingRanges(document) {
        const folds = await request('textDocument/foldingRange', { textDocument: textDocument(document) });
        return folds.map((f) => new vscode.FoldingRange(f.startLine, f.endLine,
          f.kind === 'comment' ? vscode.FoldingRangeKind.Comment : undefined));
      },
    }),
  ];
}

async function activate(context) {
  const diagnostics = vscode.languages.createDiagnosticCollection('varkonix');
  const program = () =>
    resolveProgram(vscode.workspace.getConfiguration('varkonix').get('path', 'varkonix'), vscode.workspace.workspaceFolders);
  session = new LspSession({
    command: program,
    args: ['--lsp'],
    initializeParams: {
      processId: process.pid,
      rootUri: null,
      capabilities: { general: { positionEncodings: ['utf-16'] } },
    },
    documents: () => vscode.workspace.textDocuments.filter(ours).map(opened),
  });
  session.on('notification', (method, params) => {
    if (method !== 'textDocument/publishDiagnostics') return;
    diagnostics.set(vscode.Uri.parse(params.uri), params.diagnostics.map(toDiagnostic));
  });
  session.on('restarting', () => diagnostics.clear());
  session.on('gave-up', (reason) => {
    vscode.window.showErrorMessage(`The varkonix language server stopped: ${reason.message}. It is started again when varkonix.path changes.`);
  });

  const open = (document) => {
    if (ours(document)) {
      session.notify('textDocument/didOpen', { textDocument: opened(document) });
    } else if (looksLikeConfiguration(document)) {
      // VS Code closes the document and opens it again in the new language.
      vscode.languages.setTextDocumentLanguage(document, configurationLanguage);
    }
  };
  context.subscriptions.push(
    diagnostics,
    vscode.workspace.onDidOpenTextDocument(open),
    vscode.workspace.onDidChangeTextDocument((event) => {
      if (!ours(event.document)) return;
      session.notify('textDocument/didChange', {
        textDocument: { uri: event.document.uri.toString(), version: event.document.version },
        contentChanges: [{ text: event.document.getText() }],
      });
    }),
    vscode.workspace.onDidCloseTextDocument((document) => {
      if (!ours(document)) return;
      session.notify('textDocument/didClose', { textDocument: textDocument(document) });
      diagnostics.delete(document.uri);
    }),
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (event.affectsConfiguration('varkonix.path')) {
        diagnostics.clear();
        session.restart().catch(() => {});
      }
    }),
    ...providers()
  );
  // Opened before the extension woke: the session opens ours when it starts.
  for (const document of vscode.workspace.textDocuments) if (!ours(document)) open(document);
  await session.start().catch(() => {});
  return { session };
}

function deactivate() {
  return session ? session.stop() : undefined;
}

module.exports = { activate, deactivate, resolveProgram };
