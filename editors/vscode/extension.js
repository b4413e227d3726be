'use strict';
// Starts `varkonix --lsp` for robot files and turns its answers into VS Code's diagnostics,
// hover, definitions, references and symbols. Needs no package beyond VS Code itself.
const vscode = require('vscode');
const { LspConnection } = require('./client');

let connection;

function toRange(range) {
  return new vscode.Range(range.start.line, range.start.character, range.end.line, range.end.character);
}

function toLocation(location) {
  return new vscode.Location(vscode.Uri.parse(location.uri), toRange(location.range));
}

function textDocumentPosition(document, position) {
  return {
    textDocument: { uri: document.uri.toString() },
    position: { line: position.line, character: position.character },
  };
}

async function activate(context) {
  const program = vscode.workspace.getConfiguration('varkonix').get('path', 'varkonix');
  connection = new LspConnection(program, ['--lsp']);
  const diagnostics = vscode.languages.createDiagnosticCollection('varkonix');
  context.subscriptions.push(diagnostics);
  connection.onNotification('textDocument/publishDiagnostics', (params) => {
    diagnostics.set(
      vscode.Uri.parse(params.uri),
      params.diagnostics.map((d) => {
        const severity =
          d.severity === 1 ? vscode.DiagnosticSeverity.Error : vscode.DiagnosticSeverity.Warning;
        const diagnostic = new vscode.Diagnostic(toRange(d.range), d.message, severity);
        diagnostic.source = d.source;
        diagnostic.code = d.code;
        return diagnostic;
      })
    );
  });
  await connection.request('initialize', {
    processId: process.pid,
    rootUri: null,
    capabilities: { general: { positionEncodings: ['utf-16'] } },
  });
  connection.notify('initialized', {});

  const ours = (document) => document.languageId === 'varkonix';
  const open = (document) => {
    if (!ours(document)) return;
    connection.notify('textDocument/didOpen', {
      textDocument: {
        uri: document.uri.toString(),
        languageId: 'varkonix',
        version: document.version,
        text: document.getText(),
      },
    });
  };
  vscode.workspace.textDocuments.forEach(open);
  context.subscriptions.push(
    vscode.workspace.onDidOpenTextDocument(open),
    vscode.workspace.onDidChangeTextDocument((event) => {
      if (!ours(event.document)) return;
      connection.notify('textDocument/didChange', {
        textDocument: { uri: event.document.uri.toString(), version: event.document.version },
        contentChanges: [{ text: event.document.getText() }],
      });
    }),
    vscode.workspace.onDidCloseTextDocument((document) => {
      if (!ours(document)) return;
      connection.notify('textDocument/didClose', { textDocument: { uri: document.uri.toString() } });
    })
  );

  const selector = { language: 'varkonix' };
  context.subscriptions.push(
    vscode.languages.registerHoverProvider(selector, {
      async provideHover(document, position) {
        const hover = await connection.request('textDocument/hover', textDocumentPosition(document, position));
        return hover ? new vscode.Hover(new vscode.MarkdownString(hover.contents.value)) : null;
      },
    }),
    vscode.languages.registerDefinitionProvider(selector, {
      async provideDefinition(document, position) {
        const location = await connection.request('textDocument/definition', textDocumentPosition(document, position));
        return location ? toLocation(location) : null;
      },
    }),
    vscode.languages.registerReferenceProvider(selector, {
      async provideReferences(document, position, context) {
        const params = textDocumentPosition(document, position);
        params.context = { includeDeclaration: context.includeDeclaration };
        const locations = await connection.request('textDocument/references', params);
        return locations.map(toLocation);
      },
    }),
    vscode.languages.registerDocumentSymbolProvider(selector, {
      async provideDocumentSymbols(document) {
        const symbols = await connection.request('textDocument/documentSymbol', {
          textDocument: { uri: document.uri.toString() },
        });
        return symbols.map(
          (s) =>
            new vscode.DocumentSymbol(s.name, '', vscode.SymbolKind.Function, toRange(s.range), toRange(s.selectionRange))
        );
      },
    })
  );
}

function deactivate() {
  return connection ? connection.stop() : undefined;
}

module.exports = { activate, deactivate };
