object A: T
  object B: TB
    C = <
      item
      end>
  end
