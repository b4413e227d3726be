-- Neovim's own language client, set up as the README says, against the real server: run by
-- nvim --headless -u NONE -i NONE -c 'luafile neovim_test.lua' with VARKONIX_SOURCE (the
-- project's folder), VARKONIX_WORK (an empty folder) and the program's folder on PATH. Prints
-- "ok" and quits with status 0, or prints what failed and quits with status 1.
local source = os.getenv('VARKONIX_SOURCE')
local work = os.getenv('VARKONIX_WORK')

local function fail(what)
  io.stdout:write('FAILED: ' .. what .. '\n')
  vim.cmd('cquit 1')
end

local function check(condition, what)
  if not condition then fail(what) end
end

-- A safety net against an answer that never comes, not a measure of speed.
local function wait_for(what, condition)
  check(vim.wait(10000, condition, 20), 'no ' .. what)
end

-- The README's first Lua block, with the project's folder where it says /path/to/varkonix.
local function readme_setup()
  local text = table.concat(vim.fn.readfile(source .. '/README.md'), '\n')
  local block = text:match('```lua\n(.-)```')
  check(block ~= nil, 'a Lua block in the README')
  block = block:gsub('/path/to/varkonix', source)
  assert(loadstring(block))()
end

local function lines()
  return vim.api.nvim_buf_get_lines(0, 0, -1, false)
end

local function main()
  -- As Neovim starts: init.lua first, then file types and colours.
  readme_setup()
  vim.cmd('filetype on')
  vim.cmd('syntax on')
  local file = work .. '/Mine.VX'
  vim.fn.writefile({ ':1', 'MOVE 50;', 'shiftt 10', '  MOVE \195\169 FIRE', 'IF ENEMY  FIRE', 'GOTO 1  ' }, file)
  vim.cmd('edit ' .. file)
  check(vim.bo.filetype == 'varkonix', 'the file type, got ' .. vim.bo.filetype)

  -- Diagnostics, at the byte columns Neovim keeps (é is two bytes, one UTF-16 unit).
  wait_for('diagnostics', function() return #vim.diagnostic.get(0) == 5 end)
  local said = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(said, string.format('%d:%d-%d %s', d.lnum, d.col, d.end_col, d.message))
  end
  table.sort(said)
  local expected = {
    '1:5-8 "50;" is not a number and reads as 0: the game runs MOVE 0',
    '2:0-6 "SHIFTT" reads as SHIFT',
    '3:10-14 "FIRE" after MOVE \195\169 is never read',
    '3:7-9 "\195\169" is not a number and reads as 0: the game runs MOVE 0',
    '4:9-10 two spaces in a row after "ENEMY": words are separated by exactly one space',
  }
  check(vim.deep_equal(said, expected), 'diagnostics: ' .. vim.inspect(said))

  -- Completion after GOTO: the labels, then the system variables.
  vim.api.nvim_win_set_cursor(0, { 6, 5 })
  local answers = vim.lsp.buf_request_sync(0, 'textDocument/completion', vim.lsp.util.make_position_params(), 5000)
  local offered = {}
  for _, answer in pairs(answers or {}) do
    for _, item in ipairs(answer.result.items or answer.result) do table.insert(offered, item.label) end
  end
  check(offered[1] == '1' and vim.tbl_contains(offered, 'D'), 'completion: ' .. vim.inspect(offered))

  -- The quick fix of the misspelt keyword, chosen and applied as a user would.
  vim.ui.select = function(items, _, choose) choose(items[1], 1) end
  vim.api.nvim_win_set_cursor(0, { 3, 0 })
  vim.lsp.buf.code_action()
  wait_for('quick fix', function() return lines()[3] == 'SHIFT 10' end)

  -- Formatting: the spaces around lines go; those the game reads stay.
  if vim.lsp.buf.format then
    vim.lsp.buf.format({ timeout_ms = 5000 })
  else
    vim.lsp.buf.formatting_sync(nil, 5000)
  end
  wait_for('formatting', function() return lines()[6] == 'GOTO 1' end)
  check(lines()[4] == 'MOVE \195\169 FIRE' and lines()[5] == 'IF ENEMY  FIRE', 'formatted: ' .. vim.inspect(lines()))

  -- Renaming label 1 from the jump that names it.
  vim.api.nvim_win_set_cursor(0, { 6, 5 })
  vim.lsp.buf.rename('20')
  wait_for('renaming', function() return lines()[1] == ':20' and lines()[6] == 'GOTO 20' end)

  io.stdout:write('ok\n')
  vim.cmd('qa!')
end

local ok, error = pcall(main)
if not ok then fail(tostring(error)) end
