" Syntax of Varkonix robot programs (.VX). Keywords match at the start of a word, as the game
" reads them (MOVEMENT is MOVE), in any case.
if exists('b:current_syntax')
  finish
endif

syntax case ignore

syntax match varkonixComment /^\s*;.*$/
syntax match varkonixIgnored /^\s*-.*$/
syntax match varkonixLabel /^\s*:\S*/
" A number or a variable after a space, or after the sign of a condition or an assignment
" (SCAN<1500, A=5): the sign is looked back at, as the keyword before it is matched already.
syntax match varkonixNumber /\%(^\|[[:space:]=<>]\@1<=\)[-+]\=\%(\$\x\+\|\d\+\)\ze\%(\s\|$\)/
syntax match varkonixVariable /\%(^\|[[:space:]=<>]\@1<=\)\a\ze\%(\s\|$\)/
syntax match varkonixAssignment /\%(^\|\s\)\zs\a[=<>]/
syntax match varkonixAction /\%(^\|\s\)\zs\%(KEEPSHIFT-OFF\|KEEPSHIFT-ON\|SETSHIFT\|SUBTRACT\|DESTRUCT\|RANDSPIN\|STOPTURN\|BURN-OFF\|STOPACC\|BURN-ON\|SFIRE\|LFIRE\|SHIFT\|RANGE\|ANGLE\|DELAY\|SHOOT\|MOVE\|TURN\|HEAD\|FIRE\|ADD\)/
syntax match varkonixJump /\%(^\|\s\)\zs\%(GOSUB\|GOTO\|RETURN\|RESET\)\ze\%(\s\|$\)/
syntax match varkonixCondition /\%(^\|\s\)\zs\%(OVERBURN-OFF\|OVERBURN-ON\|NUMROBOTS[<>=]\|ATSPEED\|ATHEAD\|ARMOR[<>]\|SPEED[<>]\|RANGE[<>]\|RANDOM\|HEAT[<>]\|SCAN[<>]\|ENEMY\|HIT\|[XY][<>]\)/
syntax match varkonixConditional /\%(^\|\s\)\zs\%(IF\|AND\)\ze\%(\s\|$\)/
syntax match varkonixTab /\t/

highlight default link varkonixComment Comment
highlight default link varkonixIgnored Comment
highlight default link varkonixLabel Label
highlight default link varkonixNumber Number
highlight default link varkonixVariable Identifier
highlight default link varkonixAssignment Identifier
highlight default link varkonixAction Statement
highlight default link varkonixJump Statement
highlight default link varkonixCondition Function
highlight default link varkonixConditional Conditional
highlight default link varkonixTab Error

let b:current_syntax = 'varkonix'
