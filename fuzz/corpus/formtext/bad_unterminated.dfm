object A: T
  S = 'abc
end
