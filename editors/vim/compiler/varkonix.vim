" :compiler varkonix, then :make checks the file being edited with varkonix --check and lists
" every error and warning in the quickfix window.
if exists('current_compiler')
  finish
endif
let current_compiler = 'varkonix'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

CompilerSet makeprg=varkonix\ --check\ %:S
" FILE:LINE:COLUMN: error: TEXT and FILE:LINE:COLUMN: warning: TEXT. --check counts COLUMN in
" characters (é is one), which %v reads as the column shown; %c would read bytes.
CompilerSet errorformat=%f:%l:%v:\ %trror:\ %m,%f:%l:%v:\ %tarning:\ %m
