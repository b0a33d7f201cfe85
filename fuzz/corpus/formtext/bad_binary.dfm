object A: T
  B = {0A0}
end
