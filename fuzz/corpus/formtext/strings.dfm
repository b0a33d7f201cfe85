object A: T
  S = 'it''s'#13#10'x' +
    #55357#56832'رقم'#0
  E = ''
end
