" Robot programs of Varkonix: NAME.VX, the extension in any case.
autocmd BufRead,BufNewFile *.[vV][xX] setfiletype varkonix
