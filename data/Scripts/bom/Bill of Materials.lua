-- Bill of materials: the parts of the open design grouped by name and value,
-- one line a group with its quantity and designators, written to a file of
-- comma separated values chosen in the save dialog and listed in the console.
-- In a schematic it takes the packaged symbols, on a board the placed ones.

local groups, order = {}, {}

local function add(designator, attributes)
  if not designator or designator == "" then return end
  attributes = attributes or {}
  local name = attributes.name or attributes.Name or ""
  local value = attributes.value or attributes.Value or ""
  local key = name .. "\0" .. value
  local group = groups[key]
  if not group then
    group = { name = name, value = value, designators = {} }
    groups[key] = group
    table.insert(order, group)
  end
  table.insert(group.designators, designator)
end

for package in pl.allpackages() do
  local p = package:getproperties()
  add(p.designator, p.attributes)
end
if #order == 0 then
  for graphic in pl.allgraphics() do
    local p = graphic:getproperties()
    if p.type == "symbol" then add(p.designator, p.attributes) end
  end
end
if #order == 0 then
  print("Bill of materials: the design holds no placed or packaged parts.")
  return
end

local function before(a, b) return pl.stringcompare(a, b) < 0 end
for _, group in ipairs(order) do table.sort(group.designators, before) end
table.sort(order, function(a, b) return before(a.designators[1], b.designators[1]) end)

local function field(text)
  if string.find(text, '[",]') then return '"' .. string.gsub(text, '"', '""') .. '"' end
  return text
end

local lines = { "Quantity,Name,Value,Designators" }
for _, group in ipairs(order) do
  table.insert(lines, table.concat({ #group.designators, field(group.name), field(group.value),
                                     field(table.concat(group.designators, " ")) }, ","))
end
for _, line in ipairs(lines) do print(line) end

local chosen = pl.browseforfile("Save Bill of Materials", "Comma separated values", "csv")
if not chosen then return end
local path = chosen.drive .. chosen.dir .. chosen.filename .. chosen.extension
local file, reason = io.open(path, "w")
if not file then
  print("Bill of materials not written: " .. tostring(reason))
  return
end
file:write(table.concat(lines, "\n"), "\n")
file:close()
-- The dialog names the file in the program's own form ("C:\\home\\..."); the
-- console shows it as the host writes it.
local shown = string.gsub(string.gsub(path, "^%a:", ""), "\\", "/")
print("Bill of materials written to " .. shown)
