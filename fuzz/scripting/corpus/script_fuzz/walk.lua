for g in pl.allgraphics() do local p = g:getproperties() print(p.type, p.width) end
