object BrokenForm: TBrokenForm
  Left = 10
  Top 20
end
