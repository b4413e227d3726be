'use strict';
// A stand-in for the part of VS Code's API the extension uses: the classes it builds, the
// workspace's documents and settings with their events, and the providers it registers, which
// the test then calls as VS Code would.
const { EventEmitter } = require('events');
const path = require('path');

class Position {
  constructor(line, character) {
    Object.assign(this, { line, character });
  }
}
class Range {
  constructor(start, end) {
    Object.assign(this, { start, end });
  }
}
class Uri {
  constructor(text) {
    this.text = text;
    this.scheme = text.slice(0, text.indexOf(':'));
    this.fsPath = this.scheme === 'file' ? decodeURIComponent(text.slice('file://'.length)) : '';
  }
  static parse(text) {
    return new Uri(text);
  }
  static file(p) {
    return new Uri(`file://${encodeURI(p)}`);
  }
  toString() {
    return this.text;
  }
}
class WorkspaceEdit {
  constructor() {
    this.edits = [];
  }
  replace(uri, range, newText) {
    this.edits.push({ uri: uri.toString(), range, newText });
  }
}
const plain = (names) => Object.fromEntries(names.map((n, i) => [n, i]));

const events = new EventEmitter();
const registered = {};
const settings = {};
const diagnostics = new Map();
const shown = [];
const workspace = {
  textDocuments: [],
  workspaceFolders: [],
  getConfiguration: (section) => ({ get: (key, fallback) => settings[`${section}.${key}`] ?? fallback }),
};
for (const name of ['OpenTextDocument', 'ChangeTextDocument', 'CloseTextDocument', 'ChangeConfiguration']) {
  workspace[`onDid${name}`] = (listener) => {
    events.on(name, listener);
    return { dispose: () => events.off(name, listener) };
  };
}

function register(kind) {
  return (selector, provider) => {
    registered[kind] = provider;
    return { dispose() {} };
  };
}

const vscode = {
  Position,
  Range,
  Uri,
  WorkspaceEdit,
  Location: class {
    constructor(uri, range) {
      Object.assign(this, { uri, range });
    }
  },
  Diagnostic: class {
    constructor(range, message, severity) {
      Object.assign(this, { range, message, severity });
    }
  },
  DiagnosticSeverity: plain(['Error', 'Warning', 'Information', 'Hint']),
  Hover: class {
    constructor(contents) {
      this.contents = contents;
    }
  },
  MarkdownString: class {
    constructor(value) {
      this.value = value;
    }
  },
  DocumentSymbol: class {
    constructor(name, detail, kind, range, selectionRange) {
      Object.assign(this, { name, detail, kind, range, selectionRange });
    }
  },
  SymbolKind: { Function: 11 },
  CompletionItem: class {
    constructor(label, kind) {
      Object.assign(this, { label, kind });
    }
  },
  CompletionItemKind: plain(['Text', 'Method', 'Function', 'Constructor', 'Field', 'Variable', 'Class', 'Interface',
    'Module', 'Property', 'Unit', 'Value', 'Enum', 'Keyword', 'Snippet', 'Color', 'File', 'Reference', 'Folder',
    'EnumMember', 'Constant', 'Struct', 'Event', 'Operator']),
  TextEdit: { replace: (range, newText) => ({ range, newText }) },
  CodeAction: class {
    constructor(title, kind) {
      Object.assign(this, { title, kind });
    }
  },
  CodeActionKind: { QuickFix: 'quickfix' },
  FoldingRange: class {
    constructor(start, end, kind) {
      Object.assign(this, { start, end, kind });
    }
  },
  FoldingRangeKind: { Comment: 1 },
  workspace,
  window: { showErrorMessage: (text) => shown.push(text) },
  languages: {
    createDiagnosticCollection: () => ({
      set: (uri, list) => {
        diagnostics.set(uri.toString(), list);
        events.emit('diagnostics', uri.toString(), list);
      },
      delete: (uri) => diagnostics.delete(uri.toString()),
      clear: () => diagnostics.clear(),
      dispose() {},
    }),
    setTextDocumentLanguage: async (document, languageId) => {
      closeDocument(document);
      return openDocument(document.uri.toString(), document.getText(), languageId);
    },
    registerHoverProvider: register('hover'),
    registerDefinitionProvider: register('definition'),
    registerReferenceProvider: register('references'),
    registerDocumentSymbolProvider: register('symbols'),
    registerCompletionItemProvider: register('completion'),
    registerCodeActionsProvider: register('codeActions'),
    registerDocumentFormattingEditProvider: register('formatting'),
    registerRenameProvider: register('rename'),
    registerFoldingRangeProvider: register('folding'),
  },
};

function openDocument(uri, text, languageId) {
  const parsed = Uri.parse(uri);
  const document = {
    uri: parsed,
    fileName: parsed.fsPath || parsed.toString(),
    languageId,
    version: 1,
    getText: () => text,
    setText(newText) {
      text = newText;
      this.version += 1;
      events.emit('ChangeTextDocument', { document: this });
    },
  };
  workspace.textDocuments.push(document);
  events.emit('OpenTextDocument', document);
  return document;
}

function closeDocument(document) {
  workspace.textDocuments.splice(workspace.textDocuments.indexOf(document), 1);
  events.emit('CloseTextDocument', document);
}

function changeSetting(key, value) {
  settings[key] = value;
  events.emit('ChangeConfiguration', { affectsConfiguration: (section) => key.startsWith(section) });
}

// The diagnostics of `uri` next set that `accept` takes.
function nextDiagnostics(uri, accept = () => true) {
  return new Promise((resolve) => {
    const listener = (at, list) => {
      if (at !== uri || !accept(list)) return;
      events.off('diagnostics', listener);
      resolve(list);
    };
    events.on('diagnostics', listener);
  });
}

// Makes require('vscode') give the stand-in.
function install() {
  const Module = require('module');
  const resolve = Module._resolveFilename;
  Module._resolveFilename = function (request, ...rest) {
    return request === 'vscode' ? path.join(__dirname, 'vscode_stub.js') : resolve.call(this, request, ...rest);
  };
  require.cache[path.join(__dirname, 'vscode_stub.js')] = module;
}

module.exports = Object.assign(vscode, {
  stub: { install, openDocument, closeDocument, changeSetting, nextDiagnostics, registered, settings, shown, diagnostics },
});
