object A: T
  S = #55357'x'
end
