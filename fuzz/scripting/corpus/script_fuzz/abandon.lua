local it = pl.allgraphics()
it()
collectgarbage()
for g in pl.allgraphics() do g:setproperties({sizeindex = 1, layer = "Bottom Layer"}) break end
